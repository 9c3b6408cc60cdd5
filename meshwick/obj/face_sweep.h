// The counting pass's sweep over a face line: what it needs to know of the
// line's bytes without reading its fields.
#ifndef MESHWICK_FACE_SWEEP_H
#define MESHWICK_FACE_SWEEP_H

// What a sweep has found in a stretch of a face line: its references,
// whether a field begins with anything but a digit 1 to 9, whether it holds a
// "/" or a NUL (which would end the line's text early), and its last byte
// (the one before the next stretch).
struct FaceSweep {
    int references = 0;
    bool otherStart = false, slash = false, nul = false;
    char previous = ' ';  // as after the keyword
};

// Sweeps the bytes [c, end) of the line that starts at line into sweep; the
// line's NUL lies at end. The fast form where the processor has one.
void Sweep(const char *line, const char *c, const char *end, FaceSweep *sweep);
// The same, one byte at a time: the form every processor runs.
void SweepInPortableForm(const char *c, const char *end, FaceSweep *sweep);

#endif
