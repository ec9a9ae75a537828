#pragma once

#include <functional>
#include <memory>

namespace koravel {

class JVLink;

// Every window that talks to the race-data component makes its own through here.
std::unique_ptr<JVLink> MakeJVLink();
// Tests hand out their own; an empty function restores the folder-served one.
void SetJVLinkFactory(std::function<std::unique_ptr<JVLink>()> factory);

}  // namespace koravel
