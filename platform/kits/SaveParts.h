#pragma once
// What every system's drive C: shares in saving a file: the names of a save's temporary files,
// and the patches put into a copy of the file chunk by chunk.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kits/Dos.h"

namespace platform {

// Temporary files of a save are ".NAME-XXXXXXXX.tmp" beside the file NAME, XXXXXXXX eight
// random hexadecimal digits: a fresh one, and whether entry is one of NAME's.
std::string temporaryName(const std::string& name);
bool isTemporaryName(const std::string& entry, const std::string& name);

// The patches' bytes that fall in chunk, which holds the file's bytes from offset at.
void putPatches(std::vector<uint8_t>& chunk, uint64_t at, const std::vector<FilePatch>& patches);
// The length of a file of length end with the patches put in: past the end, the gap is zeros.
uint64_t patchedLength(uint64_t end, const std::vector<FilePatch>& patches);

}  // namespace platform
