/*
 * Answers --help and --version by printing to the given stream and returning exit status 0. Any
 * other argument is ignored here.
 */
#include "app/commandline.h"

#include "corvada_version.h"

namespace corvada {

namespace {

const char kHelp[] =
    "Usage: corvada [--help] [--version]\n"
    "\n"
    "The Corvada desktop client for private, paid forums. Posts are rich-text documents\n"
    "sealed with their forum's passphrase and kept on IPFS.\n"
    "\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Other arguments are left to Qt (for example -platform offscreen).\n"
    "\n"
    "The program folder holds corvada.ini and data/. It is the folder named by CORVADA_HOME;\n"
    "else the executable's folder when corvada.ini lies beside it; else, for an installed\n"
    "program, $XDG_DATA_HOME/corvada (default ~/.local/share/corvada), made on the first start\n"
    "with a corvada.ini copied from the installed default.\n"
    "\n"
    "Exit status: 0 when the main window is closed (also after the message about a missing\n"
    "corvada.ini), 0 after --help and --version.\n"
    "See corvada(1).\n";

}  // namespace

std::optional<int> answerInformationOptions(const std::vector<std::string>& args,
                                            std::ostream& out) {
    // The first informational argument wins: for "--version --help" only the version is printed.
    for (const std::string& arg : args) {
        // "-h" is accepted as well, though the help text does not list it.
        if (arg == "--help" || arg == "-h") {
            out << kHelp;
            return 0;
        }
        if (arg == "--version") {
            out << "corvada " CORVADA_VERSION_TEXT "\n";
            return 0;
        }
    }
    // No informational option was given, so the caller goes on to start the program.
    return std::nullopt;
}

}  // namespace corvada
