#include "cgi/html_head.h"

#include <cstdio>

#include "common/output_stream.h"

void print_html_head(const char* title) {
  // Attribute values, each with its own quotes.
  static const char kRel[] = "\"stylesheet\"";
  static const char kFormsCss[] = "\"/ptxhtml/cpxforms.css\"";
  static const char kPrintCss[] = "\"/ptxhtml/cpxsumprint.css\"";
  static const char kType[] = "\"text/css\"";
  static const char kPrintMedia[] = "\"print\"";
  static const char kBodyId[] = "\"ResRev\"";
  static const char kClose[] = "/";

  FILE* out = get_output_stream();
  const bool titled = title != nullptr && title[0] != '\0';
  std::fputs("\n<html>", out);
  std::fputs("\n<head>", out);
  if (titled) {
    std::fprintf(out, "\n<title>%s - Corvane Peptorix</title>", title);
  } else {
    std::fputs("\n<title>Corvane Peptorix</title>", out);
  }
  std::fprintf(out, "\n<link rel=%s href=%s type=%s  %s>", kRel, kFormsCss, kType, kClose);
  std::fprintf(out, "\n<link rel=%s href=%s type=%s  media=%s %s>", kRel, kPrintCss, kType,
               kPrintMedia, kClose);
  std::fputs("\n</head>", out);
  std::fprintf(out, "\n<body Id=%s >", kBodyId);
  if (titled) std::fprintf(out, "\n<h2 align=\"center\" >%s</h2><hr />", title);
}
