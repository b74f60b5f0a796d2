# A screen captured with its colours (tmux capture-pane -e) on standard input, as one entry a
# cell on standard output: character, foreground, background, underline. A blank without
# underline shows only its background, so that is all it keeps.
use strict; use warnings;
binmode STDIN, ':utf8'; binmode STDOUT, ':utf8';
my ($fg, $bg, $ul) = ('d', 'd', 0);
while (my $line = <STDIN>) {
  chomp $line;
  my $out = '';
  while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gc) {
    if (defined $1) {
      my @p = split /;/, ($1 eq '' ? '0' : $1);
      while (@p) {
        my $n = shift @p;
        if ($n == 0) { ($fg, $bg, $ul) = ('d', 'd', 0) }
        elsif ($n == 4) { $ul = 1 } elsif ($n == 24) { $ul = 0 }
        elsif ($n == 39) { $fg = 'd' } elsif ($n == 49) { $bg = 'd' }
        elsif ($n == 38 || $n == 48) {
          my $kind = shift @p; my $v = $kind == 5 ? shift @p : join(',', splice(@p, 0, 3));
          if ($n == 38) { $fg = $v } else { $bg = $v }
        } elsif ($n >= 30 && $n <= 37) { $fg = $n - 30 } elsif ($n >= 40 && $n <= 47) { $bg = $n - 40 }
        elsif ($n >= 90 && $n <= 97) { $fg = $n - 82 } elsif ($n >= 100 && $n <= 107) { $bg = $n - 92 }
      }
    } else {
      my $c = $2;
      $out .= ($c eq ' ' && !$ul) ? "[ /$bg]" : "[$c/$fg/$bg/$ul]";
    }
  }
  print "$out\n";
}
