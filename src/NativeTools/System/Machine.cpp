#include <cpuid.h>
#include <ifaddrs.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "NativeTools/SystemTools.h"

namespace Quorvel {

int NumberOfCPUs() {
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

bool GetCpuInfo(CpuInfo& info) {
    unsigned ebx;
    return __get_cpuid(1, &info.signature, &ebx, &info.features[0], &info.features[1]) != 0;
}

bool GetMacAddress(std::uint64_t& address) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0 || link->sll_halen != ETH_ALEN) continue;
        address = 0;
        std::memcpy(&address, link->sll_addr, ETH_ALEN);
        return true;
    }
    return false;
}

std::shared_ptr<unsigned char[]> AllocatePictureMemory(std::size_t size) {
    return std::make_unique_for_overwrite<unsigned char[]>(size);
}

}  // namespace Quorvel
