#include "cabrillo/cabrillo_export.h"

#include "cabrillo/cabrillo_lines.h"
#include "cabrillo/qtc_matching.h"
#include "common/text_file.h"
#include "mixw/mixw_log.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <exception>
#include <ostream>

namespace nordvane {

std::vector<std::string> cabrillo_header_template() {
    return {
        "START-OF-LOG: 3.0",
        "CREATED-BY: Kavrel Nordvane",
        "CONTEST: DARC Hell Contest",
        "CALLSIGN: ",
        "CATEGORY-BAND: ",
        "CATEGORY-POWER: ",
        "CATEGORY-OPERATOR:",
        "CATEGORY-ASSISTED:",
        "CATEGORY-TRANSMITTER:",
        "CLAIMED-SCORE: ",
        "OPERATORS:",
        "CLUB:",
        "NAME:",
        "ADDRESS: ",
        "ADDRESS-CITY: ",
        "ADDRESS-POSTALCODE: ",
        "ADDRESS-COUNTRY: ",
        "SOAPBOX: ",
    };
}

const char* closing_text(const CbrResult& result) {
    return result.leftovers ? kCbrLeftoversText : kCbrSavedText;
}

CbrResult save_log_cbr(const std::string& path, const std::vector<std::string>& header,
                       std::vector<std::string>& qso_lines) {
    std::vector<std::string> output = header;
    return_used_batches();
    qso_lines = read_mixw_log(false);

    QtcMatcher matcher(qso_lines);
    for (const std::string& line : qso_lines) {
        const QSO q = parse_qso(line);
        output.push_back(qso_line(q));
        for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
            std::vector<std::string> qtc = matcher.get_matching_qtc(q, line, kind);
            output.insert(output.end(), std::make_move_iterator(qtc.begin()),
                          std::make_move_iterator(qtc.end()));
        }
    }
    write_lines_atomic(path, output);

    CbrResult result;
    result.leftovers = count_files("sent") >= 1 || count_files("received") >= 1;
    return result;
}

int run_export_command(const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err) {
    try {
        if (!data_folders_exist()) {
            create_data_folders();
        }
        if (!settings_exist()) {
            err << "Nordvane is not configured.\n";
            return 1;
        }
        if (arguments.size() < 2 || arguments[1].empty()) {
            err << "Usage: nordvane -export OUTPUT [HEADER_FILE]\n";
            return 1;
        }
        const std::vector<std::string> header =
            arguments.size() > 2 ? read_lines(arguments[2]) : cabrillo_header_template();
        std::vector<std::string> qso_lines;
        const CbrResult result = save_log_cbr(arguments[1], header, qso_lines);
        out << closing_text(result) << '\n';
        out.flush();
        return 0;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 1;
    }
}

} // namespace nordvane
