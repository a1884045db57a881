// The JSON of insurance settings --save and transfer settings --save on any bytes: refused with a
// message, or merged; what is merged holds only values its fields allow.
#include "tests/fuzz/fuzzsupport.h"

#include "app/cli/settingsjson.h"
#include "core/transfer/accounts.h"

#include <cstdlib>

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    const auto ordered = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!ordered.is_discarded()) {
        companydb::CompanyInfo c;
        if (cli::mergeInsuranceOffice(ordered, c) && c.Closing && (*c.Closing < 1 || *c.Closing > 31))
            std::abort();
        if (ordered.is_object() && ordered.contains("Employees") && ordered["Employees"].is_array()) {
            std::size_t i = 0;
            for (const auto &e : ordered["Employees"]) {
                companydb::EmployeeProfile p;
                (void)cli::mergeInsuranceEmployee(e, "Employees[" + std::to_string(i++) + "].", p);
            }
        }
    }
    const auto plain = nlohmann::json::parse(text, nullptr, false);
    if (!plain.is_discarded()) {
        companydb::CompanyInfo c;
        if (cli::mergeTransferSettings(plain, c) && c.TransferType &&
            !isCompanyAccountType(*c.TransferType))
            std::abort();
    }
    return 0;
}
