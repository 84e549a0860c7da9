#ifndef ZURUDOVORU_NAV_TYPES_H
#define ZURUDOVORU_NAV_TYPES_H

#include <stdint.h>

#include "version.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
