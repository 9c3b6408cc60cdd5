// Every line of text Meshwick prints, in one place.
#ifndef MESHWICK_MESSAGES_H
#define MESHWICK_MESSAGES_H

// Standard output.
#define MESHWICK_MSG_ILLEGAL_MESH "Illegal mesh!\n"
#define MESHWICK_MSG_IGNORED_PART "Ignored part!\n"

// Standard error: file problems.
#define MESHWICK_MSG_CANNOT_OPEN "File \"%s\" could not be opened\n"
#define MESHWICK_MSG_CANNOT_READ "File \"%s\" could not be read: %s\n"
#define MESHWICK_MSG_OUT_OF_RANGE "File \"%s\": %d vertex references out of range\n"
#define MESHWICK_MSG_TOO_LARGE "File \"%s\" is too large to load\n"
#define MESHWICK_MSG_OUT_OF_MEMORY "%s: out of memory\n"

// Standard error: attribute names a shader program lacks, then one notice.
#define MESHWICK_MSG_ATTRIBUTE_NOT_FOUND "%s warning: '%s' not found in shader!\n"
#define MESHWICK_MSG_TOO_MANY_WARNINGS "%s: Number of error bigger than %i. No more vill be printed.\n"
#define MESHWICK_ATTRIBUTE_WARNING_LIMIT 8

#endif
