#!/usr/bin/env bash
# Checks the reference pages in docs/ against the public headers: every
# function, record, global and constant a header declares must have an entry
# of its own (a heading, or the first cell of a table row, naming it in
# backticks), and every entry must name something the headers still declare.
#
# usage: tools/check-reference-docs.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(dirname "$0")/..}

status=0
check() {  # check PAGE HEADER...
  local page=$1
  shift
  ( cd "$root" && perl -e '
    use strict;
    use warnings;
    my ($page, @headers) = @ARGV;
    my $code = "";
    for my $header (@headers) {
      open(my $in, "<", $header) or die "$header: $!\n";
      local $/;
      $code .= <$in> . "\n";
    }
    $code =~ s{/\*.*?\*/}{ }gs;   # comments
    $code =~ s{//[^\n]*}{ }g;
    my %guards = map { $_ => 1 } ($code =~ /^\s*#\s*ifndef\s+(\w+)/mg);
    my %declared;
    $declared{$_} = 1 for grep { !$guards{$_} } ($code =~ /^\s*#\s*define\s+(\w+)/mg);
    (my $body = $code) =~ s/^\s*#[^\n]*//mg;   # the preprocessor lines are done
    $body =~ s/extern\s+"C"//g;
    $body =~ s/"[^"\n]*"//g;
    $declared{$_} = 1 for ($body =~ /\bstruct\s+(\w+)\s*\{/g);
    for my $statement (split /[;{}]/, $body) {
      next if $statement =~ /^\s*$/;
      if ($statement =~ /^\s*extern\b/) {
        if ($statement =~ /\(\s*\*\s*(\w+)\s*\)/) { $declared{$1} = 1; }   # pointer to function
        else {   # one or more variables: the last word of each declarator
          for my $declarator (split /,/, $statement) {
            $declared{$1} = 1 if $declarator =~ /(\w+)\s*(\[[^\]]*\]\s*)*$/;
          }
        }
      } elsif ($statement =~ /^\s*(?:typedef\b|struct\b)/) {
        next;
      } elsif ($statement =~ /(operator\s*[^\s(]+|\b[A-Za-z_]\w*)\s*\(/) {
        (my $name = $1) =~ s/\s+//g;
        $declared{$name} = 1 unless $name =~ /^(return|if|for|while|sizeof)$/;
      }
    }
    open(my $doc, "<", $page) or die "$page: $!\n";
    my %entries;
    while (my $line = <$doc>) {
      my $cell;
      if ($line =~ /^#+\s/) { $cell = $line; }
      elsif ($line =~ /^\|([^|]*)\|/) { $cell = $1; }
      next unless defined $cell;
      $entries{$_} = $. for ($cell =~ /`([A-Za-z_]\w*|operator\S+?)(?:\([^`]*\))?`/g);
    }
    my $faults = 0;
    for my $name (sort keys %declared) {
      next if $entries{$name};
      print "$page: no entry for `$name`, declared in @headers\n";
      $faults++;
    }
    my %words = map { $_ => 1 } ($code =~ /(operator\s*[^\s(]+|\w+)/g);
    for my $name (sort keys %entries) {
      next if $words{$name};
      print "$page:$entries{$name}: entry for `$name`, which is not in @headers\n";
      $faults++;
    }
    exit($faults ? 1 : 0);
  ' "$page" "$@" ) || status=1
}

check docs/tensorik.md tensorik/Tensorik.h tensorik/Tensorik.hpp tensorik/internal/declarations.inc
check docs/meshwick.md meshwick/Meshwick.h meshwick/Meshwick.hpp meshwick/declarations.inc
check docs/pictor.md pictor/Pictor.h
check docs/shadrel.md shadrel/Shadrel.h
check docs/fenestra.md fenestra/Fenestra.h
[ "$status" -eq 0 ] && echo "reference pages cover every public name"
exit "$status"
