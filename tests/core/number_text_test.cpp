#include "core/number_text.h"

#include <gtest/gtest.h>
