// Fuzz entry of the sheet reader: the first byte chooses CSV or XLSX, the rest is the file.
// Every input ends in rows or a SheetFormatError, never a crash.
#include "features/admin/utils/bulk_file_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        if (data[0] & 1)
            BulkFileParser::parseXlsx(bytes);
        else
            BulkFileParser::parseCsv(bytes);
    } catch (const SheetFormatError &) {
    }
    return 0;
}
