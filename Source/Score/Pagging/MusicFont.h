#pragma once
// The music font the score is drawn with, compiled into the score library.

namespace tv {

// Adds the music font "Corvina12" to the application's font database and
// answers its font id. Once registered, later calls answer the same id.
// Without a GUI application there is no font database: the answer is -1
// and a later call, once the application exists, registers it.
int RegisterMusicFont();

} // namespace tv
