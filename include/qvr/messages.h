/* Numbered messages, and the environment as the sibling libraries read it. */
#ifndef QVR_MESSAGES_H
#define QVR_MESSAGES_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Any stream number but QVR_STDERR means standard output. */
enum { QVR_STDOUT = 0, QVR_STDERR = 1 };

/* A text comes from set 1 of the catalog qvr_msg.cat if that opens, else from the built-in table.
 * Formatted, it holds at most 511 characters; a longer one comes out empty. The three printers
 * share one buffer and qvr_serv_get_msg has another, so a text that it returns may be printed, but
 * only one thread may be in these four functions at a time. */

/* The text, formatted if nargs is positive. That stays valid until the next formatted one. */
const char* qvr_serv_get_msg(int number, int nargs, ...);
/* Prints the formatted text and a line end, whatever nargs is. */
void qvr_serv_print(int stream, int number, int nargs, ...);
/* Print the caller's own format, without a line end, if nargs is positive. */
void qvr_serv_format_print(int stream, const char* format, int nargs, ...);
void qvr_serv_file_format_print(FILE* file, const char* format, int nargs, ...);

/* Copies a variable's value and returns its length: 0 if there is none, and negated if it does not
 * fit. At most 4096 bytes of buf are used. */
int qvr_serv_getenv(const char* name, char* buf, int size);

/* A positive mode hides from qvr_serv_getenv all but CPX_LD_LIBRARY_PATH, LD_LIBRARY_PATH, QVRROOT
 * and LANG. */
void qvr_serv_set_envmode_variable(int mode);
int qvr_serv_get_envmode_variable(void);

#ifdef __cplusplus
}
#endif

#endif
