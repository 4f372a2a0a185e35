#pragma once

#include "receive/receive_rules.h"

#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The operator's messages of the Receive dialog.
inline constexpr const char* kEnterCallsignText = "Enter callsign";
inline constexpr const char* kEnterQtcNoText = "Enter QTC no.";
inline constexpr const char* kEnterOneQtcText = "Enter at least 1 QTC";
inline constexpr const char* kExitWithoutSavingText = "Do you want to exit without saving?";
inline constexpr const char* kAgnHeaderText = "*** PSE AGN HEADER ??? AGN HEADER ???";

// "This batch takes the QTCs exchanged with Q2XYZ to 12 (the rules allow
// 10). Save anyway?", asked before a batch that passes the limit is saved.
std::string over_limit_text(std::string_view call, int exchanged_after);

// "Check QTC #4", shown for a faulty row.
std::string row_error_text(int row);

// "QTC #3 names the sending station Q2XYZ itself. Save anyway?", or "QTCs #3
// and #5 name ...", asked before such a batch is saved.
std::string names_sender_text(std::string_view sender, const std::vector<int>& rows);

// "AGN #3??? AGN #3???" and "CFM #3 *** CFM #3".
std::string agn_text(int row);
std::string cfm_text(int row);

} // namespace nordvane
