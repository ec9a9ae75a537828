/*
 * Builds the JVLink each window uses: the factory set through SetJVLinkFactory when one is set,
 * otherwise a folder-served link read from the settings under gAppPath.
 */
#include "racedata/JVLinkFactory.h"

#include "platform/jvlink/FolderJVLink.h"
#include "shell/Globals.h"

namespace koravel {

namespace {
std::function<std::unique_ptr<JVLink>()>& factory() {
    // A function-local static, so the factory exists before any caller reaches it, whatever the
    // order of static initialisation.
    static std::function<std::unique_ptr<JVLink>()> f;
    return f;
}
}  // namespace

std::unique_ptr<JVLink> MakeJVLink() {
    if (factory())
        return factory()();
    return FolderJVLink::FromSettings(gAppPath);
}

void SetJVLinkFactory(std::function<std::unique_ptr<JVLink>()> f) { factory() = std::move(f); }

}  // namespace koravel
