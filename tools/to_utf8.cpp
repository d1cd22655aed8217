// Standard input to standard output with LaTeX's escapes of the Russian
// letters made UTF-8: sorted indexes shown readably by the demo and tests.
#include <unistd.h>

#include "encoding/latex_escapes.h"
#include "platform/files.h"

int main()
{
    tavlon::FileSource input(STDIN_FILENO);
    tavlon::FileSink output(STDOUT_FILENO);
    return tavlon::escapes_to_utf8(input, output).status == tavlon::ConvertStatus::ok ? 0 : 1;
}
