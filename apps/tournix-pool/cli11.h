// cli11.h: the command line library, included in one place.
#pragma once

#include <CLI/CLI.hpp>
