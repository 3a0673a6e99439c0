#pragma once
// Parsed import rows as one text, a row a line and every field shown (secrets too: the record's own
// text form hides them), so that a failed comparison shows each row whole.

#include "business_logic/services/csv/csv_parse_result.h"

#include <string>
#include <variant>
#include <vector>

namespace kelvaro::testing {

inline std::string rowsText(const std::vector<CSVParseResult>& rows) {
    const auto q = [](const QString& s) { return "\"" + s.toStdString() + "\""; };
    std::string out;
    for (const auto& row : rows) {
        if (const auto* a = std::get_if<CSVParseResultInternetAccount>(&row)) {
            out += "account(folder " + q(a->folder) + ", note " + q(a->note) + ", name " + q(a->name) + ", urls [";
            for (const QString& url : a->urls) out += q(url) + " ";
            out += "], username " + q(a->username) + ", password " + q(a->password) + ", totp " + q(a->totp) + ")\n";
        } else {
            const auto& c = std::get<CSVParseResultSecureCode>(row);
            out += "code(folder " + q(c.folder) + ", note " + q(c.note) + ", name " + q(c.name) + ", code " +
                   q(c.code) + ")\n";
        }
    }
    return out;
}

}  // namespace kelvaro::testing
