#include "classes.h"
#include <gtest/gtest.h>
