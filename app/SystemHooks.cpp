/*
 * Defines the shared hook table, with every entry initially empty.
 */
#include "app/SystemHooks.h"

sSystemHooks gSystemHooks;
