#include "core/ranges.h"

#include <gtest/gtest.h>
