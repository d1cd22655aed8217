// Processors without vector kernels here scan in plain words.
#include "convert/backslash_scan.h"
#include "convert/escape_converter_block.h"

namespace tavlon {

FindEscapeStarts vector_scan_kernel(ScanKernel /*kernel*/)
{
    return nullptr;
}

ListEscapeStarts vector_starts_lister(ScanKernel /*kernel*/)
{
    return nullptr;
}

BlockTranscoder vector_block_transcoder(ScanKernel /*kernel*/)
{
    return nullptr;
}

}  // namespace tavlon
