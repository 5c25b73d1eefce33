// The mixer's Timidity opens an instrument, and a configuration file that a
// "source" line names, by the name as written first: relative to the
// current folder, which is the working folder with the user's files. Only
// then does it look along the configuration's "dir" folders. A copy of the
// system's configuration in which every name is absolute keeps it out of
// the working folder.
#pragma once

#include <filesystem>
#include <string>

namespace plat {

struct TTimidityConfig {
    // The configuration: the files that "source" lines name read in their
    // place, "dir" lines left out, every instrument an absolute name.
    std::string Text;
    // How many instrument lines name a file that is there.
    int Instruments = 0;
};

// From the configuration file `config` (an absolute name) and those it
// sources, found where Timidity finds them but never in the current folder.
// Raises ECorvelaError where Timidity would refuse the configuration: a
// sourced file that is missing or cannot be read, sources nested too deep.
// Other lines are kept as they are, to be taken or refused by Timidity.
TTimidityConfig AbsoluteTimidityConfig(const std::filesystem::path& config);

} // namespace plat
