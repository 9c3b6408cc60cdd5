/* Checks for the tests written in C: CHECK counts what fails, checksResult
   ends main, and standard error can be captured into a buffer. */
#ifndef TESTS_SUPPORT_C_CHECKS_H
#define TESTS_SUPPORT_C_CHECKS_H

/* dup, dup2 and fileno under strict C11; include this header first. */
#ifndef _POSIX_C_SOURCE
#define _POSIX_C_SOURCE 200809L
#endif

#include <stdio.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* The exit status of a C test: 0 when every check held. */
static inline int checksResult(void)
{
    if (failures != 0)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}

static FILE *captureFile = NULL;
static int savedError = -1;

/* Standard error goes to a temporary file until endCapture. */
static inline void beginCapture(void)
{
    fflush(stderr);
    captureFile = tmpfile();
    savedError = dup(2);
    dup2(fileno(captureFile), 2);
}

/* Restores standard error and copies what was written, cut to fit `text`. */
static inline void endCapture(char *text, size_t size)
{
    size_t length;
    fflush(stderr);
    dup2(savedError, 2);
    close(savedError);
    rewind(captureFile);
    length = fread(text, 1, size - 1, captureFile);
    text[length] = '\0';
    fclose(captureFile);
}

#endif
