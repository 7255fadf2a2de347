// Drawing, palette, sound and package commands until they are built: they do
// nothing.
#include "interpreter/commands.h"

void cmd_d() {}
void cmd_m() {}
void cmd_pal() {}
void cmd_wsize() {}
void cmd_wmove() {}
void cmd_gmode() {}
void cmd_box() {}
void cmd_tone() {}
void cmd_orm() {}
void cmd_zoom() {}
void cmd_ptone() {}
void cmd_dpal() {}
void cmd_pset() {}
void cmd_point() {}
void cmd_psetw() {}
void cmd_pointw() {}
void cmd_pchl() {}
void cmd_pch() {}
void cmd_pst() {}
void cmd_pcml() {}
void cmd_pcm() {}
void cmd_pwt() {}
void cmd_rate() {}
void cmd_qlscall() {}
void cmd_qlsret() {}
void cmd_qlsload() {}
void cmd_getpara() {}
