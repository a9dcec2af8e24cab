#!/usr/bin/perl
# Fails on QML text that Qt would read as markup. Qt's text items default to AutoText: a site or
# member text that looks like HTML is drawn as rich text and its <img> is fetched; in the label that
# buttons and menu items draw, an <img> even crashes Qt 6.4. So:
#   - every Text and Label states its textFormat (Text.PlainText for anything from the site);
#   - a control that draws its text or title through Qt's own label (buttons, menu items, delegates,
#     check boxes, switches, tool tips, dialog and group-box titles) gets a literal there, or brings
#     its own contentItem / header / label, where the first rule applies;
#   - an attached ToolTip.text is a literal;
#   - a TextField or TextArea with a placeholder colours it (Material's hint grey reads at about
#     2.7:1; the theme's placeholderText reads at 4.5:1 or more);
#   - a BusyIndicator names its colour (Material.accent): the window's accent, the deep orange of
#     the filled buttons, reads at about 2.3:1 on the dark surfaces.
# A binding that only ever holds the client's own wording (never the site's) may say so with the
# comment "// own text" on its line.
#   scripts/lint-qml-text.pl FILE...
use strict;
use warnings;

my %needsFormat = map { $_ => 1 } qw(Text Label);
# Control => [property drawn through Qt's label, the property that replaces that label].
my %ownLabel = (
    (map { $_ => ['text', 'contentItem'] }
        qw(Button ToolButton RoundButton DelayButton TabButton MenuItem MenuBarItem ItemDelegate
           CheckDelegate RadioDelegate SwitchDelegate SwipeDelegate CheckBox RadioButton Switch ToolTip)),
    Dialog   => ['title', 'header'],
    GroupBox => ['title', 'label'],
);
my $literal = qr/^\s*(?:"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|qsTr\(\s*"(?:[^"\\]|\\.)*"\s*\))\s*;?\s*$/;

my $failures = 0;

sub fail {
    my ($file, $line, $message) = @_;
    print STDERR "$file:$line: $message\n";
    $failures++;
}

for my $file (@ARGV) {
    open(my $fh, '<', $file) or die "$file: $!\n";
    my @lines = <$fh>;
    close($fh);

    # Blank out comments and string contents (keeping quotes and line breaks), so that braces and
    # colons inside them count for nothing; remember the lines that carry the "own text" mark.
    my %ownText;
    my $code = '';
    my ($inBlock, $quote) = (0, '');
    for my $n (0 .. $#lines) {
        my $line = $lines[$n];
        $ownText{$n + 1} = 1 if $line =~ m{//\s*own text\b};
        my @chars = split //, $line;
        for (my $i = 0; $i < @chars; $i++) {
            my ($c, $next) = ($chars[$i], $chars[$i + 1] // '');
            if ($inBlock) {
                if ($c eq '*' && $next eq '/') { $inBlock = 0; $i++; $code .= '  '; next; }
                $code .= $c eq "\n" ? "\n" : ' ';
            } elsif ($quote ne '') {
                if ($c eq '\\') { $code .= '  '; $i++; next; }
                if ($c eq $quote) { $quote = ''; $code .= $c; next; }
                $code .= $c eq "\n" ? "\n" : 'x';
            } elsif ($c eq '/' && $next eq '/') {
                $code .= "\n";
                last;
            } elsif ($c eq '/' && $next eq '*') {
                $inBlock = 1; $i++; $code .= '  ';
            } else {
                $quote = $c if $c eq '"' || $c eq "'" || $c eq '`';
                $code .= $c;
            }
        }
    }

    # Walk the blocks. An object block opens with a type name before its brace; any other brace
    # (functions, handlers, object literals) is script and holds no property of its own.
    my @stack;          # { type, line, props => { name => [line, value] }, object }
    my $statement = ''; # text of the current statement at the present depth
    my $statementLine = 1;
    my $lineNo = 1;
    my @codeLines = split /\n/, $code, -1;
    my $finish = sub {
        my ($text, $line) = @_;
        my $top = $stack[-1];
        return unless $top && $top->{object};
        # String contents are blanked, but a literal still reads as one.
        $top->{props}{$1} = [$line, $2] if $text =~ /^\s*([A-Za-z_][\w.]*)\s*:\s*(.*?)\s*$/s;
    };
    my $close = sub {
        my ($file) = @_;
        my $block = pop @stack;
        return unless $block->{object};
        my ($type, $props) = ($block->{type}, $block->{props});
        if ($needsFormat{$type} && !exists $props->{textFormat}) {
            fail($file, $block->{line}, "$type without textFormat (site text needs Text.PlainText)");
        }
        if (my $rule = $ownLabel{$type}) {
            my ($textProp, $replacement) = @$rule;
            if (my $binding = $props->{$textProp}) {
                my ($line, $value) = @$binding;
                if ($value !~ $literal && !$ownText{$line} && !exists $props->{$replacement}) {
                    fail($file, $line,
                         "$type.$textProp is drawn as markup by Qt: give a literal, a $replacement of its own, "
                         . "or mark the client's own wording with // own text");
                }
            }
        }
        if (($type eq 'TextField' || $type eq 'TextArea') && exists $props->{placeholderText}
            && !exists $props->{placeholderTextColor}) {
            fail($file, $props->{placeholderText}[0],
                 "$type.placeholderText in Material's hint grey is unreadable: set placeholderTextColor "
                 . "(ZentroviaTheme.placeholderText)");
        }
        if ($type eq 'BusyIndicator' && !exists $props->{'Material.accent'}) {
            fail($file, $block->{line},
                 "BusyIndicator in the window's accent is faint on dark surfaces: set Material.accent "
                 . "(ZentroviaTheme.progressIndicator, or the ink of the fill it spins on)");
        }
        for my $name (keys %$props) {
            next unless $name eq 'ToolTip.text';
            my ($line, $value) = @{$props->{$name}};
            if ($value !~ $literal && !$ownText{$line}) {
                fail($file, $line, "ToolTip.text is drawn as markup by Qt: give a literal or a ToolTip with its own contentItem");
            }
        }
    };

    for my $n (0 .. $#codeLines) {
        my $text = $codeLines[$n];
        $lineNo = $n + 1;
        for my $c (split //, $text) {
            if ($c eq '{') {
                my $head = $statement;
                my $isObject = $head =~ /(?:^|[\s:])([A-Z]\w*(?:\.[A-Z]\w*)*)\s*$/ && $head !~ /\)\s*$/;
                my $type = $isObject ? (split /\./, $1)[-1] : '';
                # "name: Type {" also assigns the property name in the enclosing object.
                if ($isObject && $head =~ /^\s*([A-Za-z_][\w.]*)\s*:/) {
                    $stack[-1]{props}{$1} = [$statementLine, $type] if @stack && $stack[-1]{object};
                }
                push @stack, { type => $type, line => $statementLine, props => {}, object => $isObject };
                $statement = '';
                $statementLine = $lineNo;
            } elsif ($c eq '}') {
                $finish->($statement, $statementLine) if $statement =~ /\S/;
                $close->($file) if @stack;
                $statement = '';
                $statementLine = $lineNo;
            } elsif ($c eq ';') {
                $finish->($statement, $statementLine) if $statement =~ /\S/;
                $statement = '';
                $statementLine = $lineNo;
            } else {
                $statementLine = $lineNo if $statement !~ /\S/;
                $statement .= $c;
            }
        }
        # A line break ends a statement unless the expression plainly goes on (an open bracket or
        # an operator at the end of the line, or one at the start of the next).
        my $nextLine = $codeLines[$n + 1] // '';
        my $open = ($statement =~ tr/([//) - ($statement =~ tr/)]//);
        if ($statement =~ /\S/ && $open <= 0 && $statement !~ /[-+*\/%&|?:,=<>!]\s*$/ &&
            $nextLine !~ /^\s*(?:[-+*\/%&|?:.,]|&&|\|\|)/) {
            $finish->($statement, $statementLine);
            $statement = '';
        } else {
            $statement .= "\n";
        }
    }
}

exit($failures ? 1 : 0);
