/* Every line of text the image library prints, in one place. */
#ifndef PICTOR_MESSAGES_H
#define PICTOR_MESSAGES_H

/* The header dump of an unsupported file: each of the first twelve bytes, then a line break. */
#define PICTOR_MSG_HEADER_BYTE "%d "
#define PICTOR_MSG_HEADER_END "\n"

#define PICTOR_MSG_CANNOT_OPEN "could not open file %s\n"
#define PICTOR_MSG_SHORT_HEADER "could not read header of %s\n"
#define PICTOR_MSG_UNSUPPORTED "unsupported format in %s\n"
#define PICTOR_MSG_SHORT_FILE "could not read file %s\n"
#define PICTOR_MSG_TOO_LARGE "image too large in %s\n"
#define PICTOR_MSG_SIDE_LIMIT "texture too large in %s: %u x %u pixels, at most %u a side\n"

#define PICTOR_MSG_SAVE_RESULT "SaveDataToTGA returned %d\n"
#define PICTOR_MSG_CAPTURE_SIZE "cannot capture %d x %d pixels into %s\n"
#define PICTOR_MSG_CAPTURE_MEMORY "could not allocate %d x %d pixels to capture into %s\n"
#define PICTOR_MSG_CAPTURE_SOURCE "cannot capture into %s: the read framebuffer %s\n"
#define PICTOR_MSG_SAVE_SIZE "cannot save %u x %u pixels into %s\n"

/* What PICTOR_MSG_CAPTURE_SOURCE says of a read framebuffer that cannot be read. */
#define PICTOR_REASON_INCOMPLETE "is incomplete"
#define PICTOR_REASON_NO_READ_BUFFER "has no colour buffer to read"
#define PICTOR_REASON_INTEGER_COLOURS "holds integer colours"
#define PICTOR_REASON_MULTISAMPLED "is multisampled"

#endif
