/* The choice of layers, the exit handler, and the loader's services to stubs and siblings. */
#ifndef QVR_LOADER_H
#define QVR_LOADER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  QVR_THREADING_TORVANE = 0,
  QVR_THREADING_SEQUENTIAL = 1,
  QVR_THREADING_PGI = 2,
  QVR_THREADING_GNU = 3,
  QVR_THREADING_WRK = 4
};

enum { QVR_INTERFACE_TORVANE = 0, QVR_INTERFACE_GNU = 2 };

/* Choose a layer, ahead of QVR_THREADING_LAYER and QVR_INTERFACE_LAYER. The first choice stands,
 * the first forwarded call makes one, and each function returns the one that stands. An unknown
 * threading code loads the default; an unknown interface code returns -1 and chooses nothing. */
int QVR_Set_Threading_Layer(int code);
int QVR_Set_Interface_Layer(int code);
int qvr_set_threading_layer(const int* code);
int qvr_set_interface_layer(const int* code);

/* The interface code, taken from the environment if none is chosen yet. */
int qvr_determine_interface_layer(void);

/* Installs a function to be called in place of exit when a library or a routine cannot be loaded;
 * null removes it. The handler should end the process. This is itself a forwarded call. */
int QVR_Set_Exit_Handler(void (*handler)(int status));

/* Calls the exit handler, or else exit. */
void qvr_serv_iface_exit(int status);

/* The loader lock, a spin lock that is not recursive. */
void qvr_sdl_lock(void);
void qvr_sdl_unlock(void);

/* The address of a routine in the interface layer or the core; the caller must hold the loader
 * lock. A failure prints a message and calls qvr_serv_iface_exit(2), with the lock given up
 * meanwhile. If that returns, the result is null. */
void* qvr_sdl_load_function(const char* name);

/* 1 if the C runtime is linked statically, in which case no sibling can be loaded; else 0. */
int qvr_serv_libc_is_static(void);

/* The memory functions for the sibling libraries to use; at first the C runtime's. */
extern void* (*i_malloc)(size_t size);
extern void* (*i_calloc)(size_t count, size_t size);
extern void* (*i_realloc)(void* block, size_t size);
extern void (*i_free)(void* block);

#ifdef __cplusplus
}
#endif

#endif
