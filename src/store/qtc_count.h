#pragma once

#include "store/batch_file.h"
#include "store/country_file_location.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The contest rules allow at most this many QTCs between two stations, sent
// and received together, over any number of batches.
inline constexpr int kMaxQtcsPerStation = 10;

// The QTCs exchanged with one station: QTC lines of the stored batches sent
// to it and received from it.
struct QtcCount {
    int sent = 0;
    int received = 0;
    int exchanged() const { return sent + received; }
    // What the rules still allow; 0 when the limit is reached or passed.
    int left() const;
};

// The QTC lines of a batch file's text: its rows that count
// (QtcRow::is_counted), "--" placeholders and empty lines left out.
int count_qtc_lines(std::string_view batch_text);

// Stations are told apart by their calls with letter case ignored; a
// portable call (Q1ABC/P) is a station of its own.
std::string station_key(std::string_view call);

// The stored QTC counts of every station, keyed by station_key.
struct StoredQtcCounts {
    std::map<std::string, QtcCount> stations;
    QtcCount of(std::string_view call) const;
};

// Reads the batch files (names ending in ".txt", any letter case) directly in
// "sent", "sent/used", "received" and "received/used", each folder listed and
// each file read once. Missing folders count nothing; a batch file that cannot
// be read fails with: Unable to open file "<path>"
StoredQtcCounts count_stored_qtcs();

// The same for one station: the folders are listed, and only the batch files
// named for that station are read.
QtcCount count_stored_qtcs(std::string_view call);

// The count line: "K1ABC (United States of America, NA): 4 of 10 QTCs
// exchanged", with the country file's name of the station's country and its
// continent, or "K1ABC (country unknown): ..." where the file gives none or
// could not be loaded. Without a country file (null: not loaded yet) the
// line leaves the country out: "K1ABC: 4 of 10 QTCs exchanged".
std::string qtcs_exchanged_text(std::string_view call, const QtcCount& count,
                                const LoadedCountryFile* countries = nullptr);

} // namespace nordvane
