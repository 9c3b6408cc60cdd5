/* Every line of text Tensorik prints, in one place. */
#ifndef TENSORIK_INTERNAL_MESSAGES_H
#define TENSORIK_INTERNAL_MESSAGES_H

/* Matrix printing: a rule line above and below one line per stored group. */
#define TENSORIK_MSG_RULE_LINE " ---------------------------------------------------------------\n"
#define TENSORIK_MSG_MAT4_ROW "| %11.5f\t| %11.5f\t| %11.5f\t| %11.5f\t|\n"
#define TENSORIK_MSG_MAT3_ROW "| %11.5f\t| %11.5f\t| %11.5f\t| \n"
#define TENSORIK_MSG_VEC3 "(%f, %f, %f)\n"

/* Uniform uploads: a missing uniform, then the one closing notice. */
#define TENSORIK_MSG_UNIFORM_NOT_FOUND "%s warning: '%s' not found in shader!\n"
#define TENSORIK_MSG_TOO_MANY_UNIFORM_ERRORS "%s: Number of errors bigger than %i. No more vill be printed.\n"
#define TENSORIK_UNIFORM_WARNING_LIMIT 8

#endif
