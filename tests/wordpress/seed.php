<?php
// Seeds the installed WordPress with the fixtures (members, categories, posts with a featured image,
// a comment thread with a reply and a guest comment) and writes the identifiers WordPress gave them
// to the file named by the first argument, as JSON, for the tests.
require __DIR__ . '/bootstrap.php';

require_once '/usr/share/wordpress/wp-load.php';
require_once ABSPATH . 'wp-admin/includes/media.php';
require_once ABSPATH . 'wp-admin/includes/file.php';
require_once ABSPATH . 'wp-admin/includes/image.php';

if ($argc < 2) {
    zvr_fail('usage: seed.php SEEDED_JSON');
}
$fixtures = json_decode(file_get_contents(__DIR__ . '/fixtures.json'), true);
$seeded = ['origin' => $zvr_origin, 'members' => [], 'categories' => [], 'posts' => [], 'comments' => [],
           'media' => []];

foreach ($fixtures['members'] as $member) {
    $id = wp_insert_user([
        'user_login' => $member['login'],
        'user_pass' => $member['password'],
        'user_email' => $member['email'],
        'display_name' => $member['display_name'],
        'nickname' => $member['display_name'],
        'role' => $member['role'],
    ]);
    if (is_wp_error($id)) {
        zvr_fail('wp_insert_user ' . $member['login'] . ': ' . $id->get_error_message());
    }
    $seeded['members'][$member['login']] = $id;
}

foreach ($fixtures['categories'] as $category) {
    $term = wp_insert_term($category['name'], 'category', ['slug' => $category['slug']]);
    if (is_wp_error($term)) {
        zvr_fail('wp_insert_term ' . $category['slug'] . ': ' . $term->get_error_message());
    }
    $seeded['categories'][$category['slug']] = $term['term_id'];
}

// A plain picture for the featured images, drawn here so that the fixtures carry no binary file.
function zvr_picture($name) {
    $image = imagecreatetruecolor(1200, 675);
    imagefilledrectangle($image, 0, 0, 1199, 674, imagecolorallocate($image, 0x2b, 0x1f, 0x5c));
    imagefilledellipse($image, 600, 338, 420, 420, imagecolorallocate($image, 0xf2, 0xb1, 0x34));
    $file = wp_tempnam($name . '.jpg');
    imagejpeg($image, $file, 80);
    imagedestroy($image);
    return $file;
}

foreach ($fixtures['posts'] as $post) {
    $id = wp_insert_post([
        'post_type' => 'post',
        'post_status' => 'publish',
        'post_name' => $post['slug'],
        'post_title' => $post['title'],
        'post_content' => $post['content'],
        'post_excerpt' => $post['excerpt'],
        'post_date' => $post['date'],
        'post_date_gmt' => get_gmt_from_date($post['date']),
        'post_author' => $seeded['members'][$post['author']],
        'post_category' => array_map(fn($slug) => $seeded['categories'][$slug], $post['categories']),
        'comment_status' => 'open',
        'post_password' => $post['password'] ?? '',
    ], true);
    if (is_wp_error($id)) {
        zvr_fail('wp_insert_post ' . $post['slug'] . ': ' . $id->get_error_message());
    }
    $seeded['posts'][$post['slug']] = $id;
    if (!empty($post['sticky'])) {
        stick_post($id);
    }
    if (!empty($post['image'])) {
        $file = ['name' => $post['image'] . '.jpg', 'tmp_name' => zvr_picture($post['image'])];
        $media = media_handle_sideload($file, $id, $post['title']);
        if (is_wp_error($media)) {
            zvr_fail('media_handle_sideload ' . $post['image'] . ': ' . $media->get_error_message());
        }
        set_post_thumbnail($id, $media);
        $seeded['media'][$post['slug']] = [
            'id' => $media,
            'source_url' => wp_get_attachment_url($media),
            'media_details' => wp_get_attachment_metadata($media),
        ];
    }
}

foreach ($fixtures['comments'] as $comment) {
    $fields = [
        'comment_post_ID' => $seeded['posts'][$comment['post']],
        'comment_content' => $comment['content'],
        'comment_date' => $comment['date'],
        'comment_date_gmt' => get_gmt_from_date($comment['date']),
        'comment_approved' => ($comment['status'] ?? 'approved') === 'approved' ? 1 : 0,
        'comment_parent' => isset($comment['parent']) ? $seeded['comments'][$comment['parent']] : 0,
        'comment_type' => 'comment',
    ];
    if (isset($comment['member'])) {
        $user = get_user_by('login', $comment['member']);
        $fields += ['user_id' => $user->ID, 'comment_author' => $user->display_name,
                    'comment_author_email' => $user->user_email];
    } else {
        $fields += ['user_id' => 0, 'comment_author' => $comment['guest']['name'],
                    'comment_author_email' => $comment['guest']['email']];
    }
    $id = wp_insert_comment($fields);
    if (!$id) {
        zvr_fail('wp_insert_comment ' . $comment['key']);
    }
    $seeded['comments'][$comment['key']] = $id;
}

// A long thread: the comments of one member, a minute apart, counted once at the end.
$series = $fixtures['comment_series'];
$member = get_user_by('login', $series['member']);
wp_defer_comment_counting(true);
for ($n = 1; $n <= $series['count']; $n++) {
    $date = date('Y-m-d H:i:s', strtotime($series['date']) + 60 * ($n - 1));
    $id = wp_insert_comment([
        'comment_post_ID' => $seeded['posts'][$series['post']],
        'comment_content' => sprintf($series['content'], $n),
        'comment_date' => $date,
        'comment_date_gmt' => get_gmt_from_date($date),
        'comment_approved' => 1,
        'comment_type' => 'comment',
        'user_id' => $member->ID,
        'comment_author' => $member->display_name,
        'comment_author_email' => $member->user_email,
    ]);
    if (!$id) {
        zvr_fail('wp_insert_comment ' . $series['key'] . '-' . $n);
    }
    $seeded['comments'][$series['key'] . '-' . $n] = $id;
}
wp_defer_comment_counting(false);

file_put_contents($argv[1], json_encode($seeded, JSON_PRETTY_PRINT | JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE));
