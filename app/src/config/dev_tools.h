#pragma once
// The developer setting: whether this run shows the developer's tools (the
// account menu's and the settings' "Sviluppatore", the kit gallery's route,
// the font override, the desk's debug removal of a member). Off unless the
// program is started with MOVARA_DEV_TOOLS=1, whatever the build: the
// program a person starts shows the product.

// True only while the environment says MOVARA_DEV_TOOLS=1.
bool devToolsEnabled();
