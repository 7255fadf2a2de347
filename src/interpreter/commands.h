// Command handlers dispatched by interpreter_step with their operands already
// decoded in interpreter.operands (operand 1 first).
#pragma once

// Drawing, window and palette commands.
void cmd_d();
void cmd_m();
void cmd_pal();
void cmd_wsize();
void cmd_wmove();
void cmd_gmode();
void cmd_box();
void cmd_tone();
void cmd_orm();
void cmd_zoom();
void cmd_ptone();
void cmd_dpal();
void cmd_pset();
void cmd_point();   // point@
void cmd_psetw();
void cmd_pointw();  // pointw@

// Sound commands.
void cmd_pchl();
void cmd_pch();
void cmd_pst();
void cmd_pcml();
void cmd_pcm();
void cmd_pwt();
void cmd_rate();

// Clock and present commands.
void cmd_t();
void cmd_tc();
void cmd_count();
void cmd_disp();
void cmd_cdisp();

// Package and parameter commands.
void cmd_qlscall();
void cmd_qlsret();
void cmd_qlsload();
void cmd_getpara();  // getpara@
void cmd_readpara();
