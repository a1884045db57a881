// What the update site sends before any signature or version is trusted: the table pack's
// manifest and the version file.
#include "tests/fuzz/fuzzsupport.h"

#include "update/tablepack.h"
#include "update/versionfile.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = fuzz::text(data, size);
    if (auto m = parseManifest(std::string(bytes)); m)
        (void)m->years();
    (void)parseVersionFile(bytes);
    return 0;
}
