/* SPDX-License-Identifier: MIT */
/*
 * libzurudovoru: the structure of DVD-Video and DVD-Audio discs.
 * This umbrella header includes the whole C API.
 */
#ifndef ZURUDOVORU_H
#define ZURUDOVORU_H

#include "version.h"
#include "disc.h"
#include "udf.h"
#include "bitreader.h"
#include "ifo_types.h"
#include "ifo_read.h"
#include "nav_types.h"
#include "nav_read.h"
#include "dump.h"
#include "catalog.h"
#include "vm.h"
#include "reader.h"

#endif
