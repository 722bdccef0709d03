/*
 * Builds an identity string for this computer by hashing a disk serial number, a machine id and a
 * configured salt. diskSerialText takes the serial from the first real disk under /sys/block, or
 * from lsblk when sysfs gives none. computeMachineIdentity reads the machine id only when no
 * serial was found. So a machine with a readable serial hashes serial plus salt, and one without
 * hashes machine id plus salt.
 */
#include "platform/machineidentity.h"

#include <algorithm>
#include <dirent.h>
#include <vector>

#include "platform/processlauncher.h"
#include "storage/config.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

namespace corvada {

namespace {

// Block devices that are no physical disk and never carry a serial number worth using.
bool isVirtualBlockDevice(const std::string& name) {
    // Each prefix is matched at the start of the name only, so "sr0" and "loop3" are dropped and
    // "sda" is kept.
    for (const char* prefix : {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// An unreadable /sys/block gives an empty list.
std::vector<std::string> blockDevices() {
    std::vector<std::string> names;
    if (DIR* dir = opendir("/sys/block")) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && !isVirtualBlockDevice(name)) names.push_back(name);
        }
        closedir(dir);
    }
    // Sorting makes "first disk" stable across boots, independent of readdir order: "nvme0n1"
    // comes before "sda".
    std::sort(names.begin(), names.end());
    return names;
}

std::string serialFromSysfs() {
    for (const auto& name : blockDevices()) {
        // Devices whose serial file is missing or empty are skipped, and the search moves to the
        // next name in sorted order.
        const std::string serial = readTextFile("/sys/block/" + name + "/device/serial");
        if (!serial.empty()) return serial;
    }
    return "";
}

// lsblk knows the serial numbers udev collected (SATA disks do not show them in sysfs).
std::string serialFromLsblk() {
    // -d lists whole disks only, and -n drops the header, so each output line is one disk's serial
    // or blank.
    const std::string output = runCapture("lsblk", {"-d", "-n", "-o", "SERIAL"});
    size_t pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size();
        const std::string line = trim(output.substr(pos, end - pos));
        // The first line that is not blank after trimming wins, so disks without a serial are
        // passed over.
        if (!line.empty()) return line;
        pos = end + 1;
    }
    return "";
}

}  // namespace

std::string diskSerialText() {
    const std::string serial = serialFromSysfs();
    return serial.empty() ? serialFromLsblk() : serial;
}

std::string machineGuidText() {
    const std::string id = readTextFile("/etc/machine-id");
    return id.empty() ? readTextFile("/var/lib/dbus/machine-id") : id;
}

std::string machineIdentityOf(const std::string& diskSerialText, const std::string& machineGuidText,
                              const std::string& salt) {
    return md5Hex(diskSerialText + machineGuidText + salt);
}

std::string computeMachineIdentity() {
    const std::string serial = diskSerialText();
    // The machine id is dropped whenever a serial exists, so changing /etc/machine-id alone does
    // not change the identity of such a machine.
    const std::string guid = serial.empty() ? machineGuidText() : "";
    return machineIdentityOf(serial, guid, config().secrets.identitySalt);
}

}  // namespace corvada
