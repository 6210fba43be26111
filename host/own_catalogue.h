// The plug-in's own message catalogue, "korvex.mo", kept beside its module in
// a folder per language (de/korvex.mo), so that its dialogs follow the host's
// language even where the host's catalogue lacks their texts.
#pragma once

// Adds the catalogue for the host's language to the host's translations.
// Lookups search every catalogue, the one added last first: texts that both
// the host's catalogue and this one translate take this one's translation,
// unless the host adds a catalogue of its own afterwards. Without
// translations, without a catalogue for the language, or when the catalogue
// is there already, it does nothing and says nothing.
void AddOwnCatalogue();
