#include "core/solvers.h"

#include <gtest/gtest.h>
