/* SPDX-License-Identifier: MIT */
/* What a player plays when the disc goes in: the disc's navigation
 * commands run from first play through its menus, each menu answered by
 * its highlighted button (or by the buttons given after DISC).
 *
 *   first_title DISC [BUTTON]...
 */
#include <stdio.h>
#include <stdlib.h>

#include <zurudovoru/zurudovoru.h>

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s DISC [BUTTON]...\n", argv[0]);
    return 2;
  }
  dvd_disc_t *disc = DVDOpen(argv[1]);
  if (disc == NULL)
    return 1;
  zurudovoru_play_options_t *options = zurudovoru_play_options_new();
  for (int i = 2; i < argc && options != NULL; i++)
    zurudovoru_play_options_add_press(options, atoi(argv[i]));
  zurudovoru_play_t *play = zurudovoru_play(disc, options);
  zurudovoru_play_options_free(options);
  if (play == NULL) {
    DVDClose(disc);
    return 1;
  }
  for (size_t i = 0; i < zurudovoru_play_step_count(play); i++) {
    const zurudovoru_play_step_t *step = zurudovoru_play_step(play, i);
    const cmd_t *cmd = zurudovoru_play_step_command(step);
    char text[96] = "";
    if (cmd != NULL)
      zurudovoru_cmd_disassemble(cmd, text, sizeof text);
    printf("%-12s %-10s %-28s %s\n", zurudovoru_step_kind_name(zurudovoru_play_step_kind(step)),
           zurudovoru_domain_name(zurudovoru_play_step_domain(step)), text,
           zurudovoru_play_step_reason(step));
  }
  const zurudovoru_played_title_t *first = zurudovoru_play_title(play, 0);
  if (first != NULL)
    printf("first title: %d (chapter %d)\n", zurudovoru_played_title_number(first),
           zurudovoru_played_title_chapter(first));
  else
    printf("no title plays: %s\n", zurudovoru_play_end_name(zurudovoru_play_ended(play)));
  zurudovoru_play_free(play);
  DVDClose(disc);
  return 0;
}
