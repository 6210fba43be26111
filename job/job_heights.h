// The highest Z that a posted G-code job commands, read once from its file
// when it is loaded, so that the safety move's lift clears the job's own
// clearance height even where no poll saw the tool up there.
#pragma once

#include <string_view>

#include <wx/string.h>

#include "common/posted_job_heights.h"

// Scans a job's whole text: lines ended by LF or CR LF, or all by a lone CR,
// none longer than 4 KB.
JobHeights ScanJobText(std::string_view text);
// Scans the job file at `path`; a file that cannot be read gives no heights.
JobHeights ScanJobFile(const wxString& path);
