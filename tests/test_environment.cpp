/*
 * Reports whether the CI environment variable is exactly the string true.
 */
#include "test_environment.h"

#include <cstdlib>
#include <string>

namespace tavlon {

bool in_ci()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

}  // namespace tavlon
