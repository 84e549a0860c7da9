/* SPDX-License-Identifier: MIT */
/*
 * libzurudovoru: the structure of DVD-Video and DVD-Audio discs.
 * This umbrella header includes the whole C API.
 */
#ifndef ZURUDOVORU_H
#define ZURUDOVORU_H

#include "audio_out.h"
#include "bitreader.h"
#include "catalog.h"
#include "chapters.h"
#include "demux.h"
#include "disc.h"
#include "dump.h"
#include "ifo_read.h"
#include "ifo_types.h"
#include "nav_read.h"
#include "nav_types.h"
#include "reader.h"
#include "subpicture.h"
#include "udf.h"
#include "version.h"
#include "vm.h"

#endif
