#include "atmos/atmos_model.h"

#include <gtest/gtest.h>
