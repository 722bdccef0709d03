#pragma once
// Sealing an existing program folder once it has a local key. A folder made before it had a key
// holds its private files plain; the conversion seals each of them under the key, one file at a
// time, each replaced whole. A mark in the folder says the work is under way, so a start after
// a crash or a kill finishes it; files already sealed are passed over. No Qt.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "storage/status.h"

namespace corvada {

// Called after each file with how many of the private files found are done (sealed now or
// before) and how many there are.
using ConversionProgress = std::function<void(size_t done, size_t total)>;

// The private files of the program folder (ending in "/") as they are on disk now: each forum's
// passphrase, credential texts, read marks, last post read, own posts' ids, drafts list,
// description, drafts and kept posts; the notes and their list; the records beside hashes.
std::vector<std::string> privateFilesOf(const std::string& programFolder);

// Whether a conversion was begun and has not finished (its mark is in the folder).
bool conversionUnfinished(const std::string& programFolder);

// Puts the mark in the folder before its key is made, so that a start after a crash between
// making the key and converting the files still converts them.
Status beginConversion(const std::string& programFolder);

// Seals every private file of the folder that is still plain under the key in PrivateKeyVault
// (which must be Unlocked). Resumable and safe to stop at any point: every file is at all times
// whole in its plain or its sealed form. Siblings left by a killed replacement are removed. On
// failure the mark stays and the next call goes on from where this one stopped.
Status convertProgramFolder(const std::string& programFolder, const ConversionProgress& progress = {});

}  // namespace corvada
