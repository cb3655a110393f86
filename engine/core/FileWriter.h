#pragma once
// Writing a whole file so that a full disk, a crash or a kill never leaves it empty or half
// written: the bytes go to a temporary file beside it, every write is checked, the file is
// flushed to the disk and closed (checked too), and only then renamed over the old one. On any
// failure the old file stays as it was and the temporary one is removed.
//
// The game writes its schedule, its game-services file, shared pictures, screenshots and
// reports this way. (The folder's lock file is locked in place and never replaced; recordings
// grow as the run goes.)
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// False, with the reason in `error` (naming the file), when the new content could not be put
// in place. A target that exists and is not a regular file (a FIFO, /dev/stdout) is written in
// place: renaming over it would replace the device, not feed it. `mode` is for a new file (the
// umask applies).
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                    unsigned mode = 0666);

// The same inside a folder already open (`folderFd`), for a folder that must not be swapped for
// a link between the check and the write: `name` is one name without '/', and neither the
// temporary file nor the target is followed if it is a link. `shownAs` names the file in errors.
bool WriteWholeFileAt(int folderFd, const std::string& name, std::string_view bytes, std::string& error, unsigned mode,
                      const std::string& shownAs);

}  // namespace engine
