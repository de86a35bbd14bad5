#pragma once

namespace velto {

class TComponentRegistry;

// Every action of a form's registry that has no hint of its own gets its caption, without
// mnemonic marks, as its hint.
void SetActionHint(const TComponentRegistry& Registry);

} // namespace velto
