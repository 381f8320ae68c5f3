#include "core/units.h"

#include <gtest/gtest.h>
