/*
 * Reading information files (IFO) into ifo_info_t handles, and the
 * individual table readers.
 *
 * Table readers return 1 on success and 0 on failure; on failure they
 * release what they allocated and leave their member null. Calling a reader
 * on a handle that already holds its table releases the old table first.
 */
#ifndef ZURUDOVORU_IFO_READ_H
#define ZURUDOVORU_IFO_READ_H

#include "disc.h"
#include "ifo_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* @section open */
/* @end open */

/* @section chains */
/* @end chains */

/* @section manager_tables */
/* @end manager_tables */

/* @section audio */
/* @end audio */

#ifdef __cplusplus
}
#endif

#endif
