/* A private X server for one test process: Xvfb on a display number of its
   own (1280x1024x24), optionally with the openbox window manager, so window
   tests never share a display and can run in parallel. DISPLAY is set for
   the process; the server stops when the process that started it exits. */
#ifndef TEST_X_SERVER_H
#define TEST_X_SERVER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Starts Xvfb and sets DISPLAY. Returns 1 on success (also when this process
   already started one); on failure prints a line on standard error and
   returns 0. */
int testXServerStart(void);

/* Starts openbox on the private server and waits until it manages the screen.
   Returns 1 on success, 0 (with a line on standard error) on failure. */
int testXServerStartWindowManager(void);

/* The display name, such as ":42"; "" before testXServerStart. The string
   belongs to the helper. */
const char *testXServerDisplayName(void);

/* Stops the window manager and the server. Only the starting process stops
   them: forked children that exit leave them running. */
void testXServerStop(void);

#ifdef __cplusplus
}
#endif

#endif
