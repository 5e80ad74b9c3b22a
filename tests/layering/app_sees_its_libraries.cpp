// Compiles: the desktop host reads its command line with CLI11 and writes dumps as JSON.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include "app/Options.h"
