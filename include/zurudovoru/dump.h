#ifndef ZURUDOVORU_DUMP_H
#define ZURUDOVORU_DUMP_H

#include <stdint.h>

#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
