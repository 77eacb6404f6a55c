// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the player's cost while a track plays: SDL2_mixer alone,
// opened as the player's sound module opens it, playing one file and doing
// nothing else. No window, no event loop, no timers.
//
// Usage: bare_playback FILE SECONDS
// Prints "playing" once the music has started, so that the harness starts
// its clock at the same point as it does for the player, then sleeps.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SECONDS\n", argv[0]);
        return 2;
    }
    const int seconds = std::atoi(argv[2]);
    // As in the player, so that a harness can stop it with SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
        std::fprintf(stderr, "bare_playback: no sound output (%s)\n", SDL_GetError());
        return 1;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    Mix_Music* music = Mix_LoadMUS(argv[1]);
    if (!music || Mix_PlayMusic(music, 1) != 0) {
        std::fprintf(stderr, "bare_playback: cannot play %s (%s)\n", argv[1], Mix_GetError());
        return 1;
    }
    std::printf("playing\n");
    std::fflush(stdout);

    // nanosleep rather than SDL_Delay: the waiting itself must cost nothing.
    timespec rest{seconds, 0};
    while (nanosleep(&rest, &rest) != 0) {
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}
