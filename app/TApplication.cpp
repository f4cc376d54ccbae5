/*
 * Defines one static settings object and points the global Application at it.
 */
#include "TApplication.h"

namespace {

TApplication TheApplication;

} // namespace

TApplication *Application = &TheApplication;
