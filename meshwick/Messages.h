// Every line of text Meshwick prints, in one place.
#ifndef MESHWICK_MESSAGES_H
#define MESHWICK_MESSAGES_H

// Standard output.
#define MSG_ILLEGAL_MESH "Illegal mesh!\n"
#define MSG_IGNORED_PART "Ignored part!\n"

// Standard error: file problems.
#define MSG_CANNOT_OPEN "File \"%s\" could not be opened\n"
#define MSG_OUT_OF_RANGE "File \"%s\": %d vertex references out of range\n"
#define MSG_TOO_LARGE "File \"%s\" is too large to load\n"
#define MSG_OUT_OF_MEMORY "%s: out of memory\n"

// Standard error: attribute names a shader program lacks, then one notice.
#define MSG_ATTRIBUTE_NOT_FOUND "%s warning: '%s' not found in shader!\n"
#define MSG_TOO_MANY_WARNINGS \
  "%s: Number of error bigger than %i. No more vill be printed.\n"
#define ATTRIBUTE_WARNING_LIMIT 8

#endif
